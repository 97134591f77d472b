// The job: the one output pass, its checks and refusals, the notice, the ways an answer fails, and the
// answers that need no selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/reader.h"
#include "flip/host_lines.h"
#include "flip/job.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "temp_folder.h"

namespace quorrin {
namespace {

TJGdata FromBytes(const std::string& bytes) {
  TJGdata jg;
  ExchangeReader::ReadBytes(jg, bytes);
  jg.S_Init();
  return jg;
}

// The answer's lines without their breaks (and without a UTF-8 mark).
std::vector<std::string> LinesOf(std::string bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A drawing far larger than one hand-over of the command buffer, with every kind of line whose
// output depends on what stands before it: attribute changes, flags (also on a degenerate line,
// whose flags are taken back), dimensions of three lines, polylines and texts in Japanese.
std::string LargeDrawing(int entities) {
  std::string text = "\xEF\xBB\xBF" "hk 0\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\ncn1\r\n";
  for (int i = 0; i < entities; ++i) {
    const std::string n = std::to_string(i), m = std::to_string(i % 97);
    switch (i % 9) {
      case 0: text += "lc" + std::to_string(1 + i % 3) + "\r\n" + n + " 0 " + m + ".25 1\r\n"; break;
      case 1: text += "z1\r\nz3\r\n" + n + " 1 " + n + " 1\r\n"; break;  // degenerate
      case 2:
        text += "cc" + std::to_string(i % 9) + "\r\n";
        text += "ch " + n + " " + m + " 1 0 \"\xE9\x80\x9A\xE3\x82\x8A " + n + "\r\n";
        break;
      case 3: text += "msg\r\n0 0 " + m + " 4\r\ncs 1 1 1 0 \"" + m + "\r\n"; break;
      case 4: text += "pl\r\n" + n + " 0 1 1\r\n1 1 2 " + m + "\r\n#\r\n"; break;
      case 5: text += "ci " + n + " " + m + " 3\r\n"; break;
      case 6: text += "ly" + std::string(1, "0123456789ABCDEF"[i % 16]) + "\r\npt " + n + " " + m + "\r\n"; break;
      case 7: text += "sl 0 0 " + n + " 0 " + n + " " + m + " 0 " + m + "\r\n"; break;
      default: text += "z2\r\nci " + n + " 0 5 0 90 1 0\r\n"; break;
    }
  }
  return text;
}

// Texts on protected group 0 and layer 1-3 (the states REM #gn hands over), beside free ones.
const std::string kProtected =
    "hq\r\nlg0 21\r\nlg1 11\r\nly0 11\r\nly3 31\r\n"
    "lg0\r\nly0\r\ncn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"ABC\r\n"
    "lg1\r\nly0\r\ncc0\r\nch 10 20 1 0 \"ABC\r\n"
    "ly3\r\n0 0 10 0\r\nly1\r\n0 0 5 0\r\n";

TEST(JobOutput, WrittenWhileItIsMadeIsTheWholeBuffersAnswer) {
  const std::string drawing = LargeDrawing(40000);
  const test::TempFolder folder;
  for (const platform::SaveEncoding enc :
       {platform::SaveEncoding::Utf8Bom, platform::SaveEncoding::Utf8NoBom, platform::SaveEncoding::Ansi}) {
    SCOPED_TRACE(static_cast<int>(enc));
    const bool utf8 = enc != platform::SaveEncoding::Ansi, mark = enc == platform::SaveEncoding::Utf8Bom;
    // The answer made whole and saved as the container saves its buffer, the reference.
    TJGdata whole = FromBytes(drawing);
    whole.MojiCode = utf8;
    whole.MojiBom = mark;
    FlipAllTexts(whole, kFlipBoth);
    EmitSelection(whole);
    ASSERT_GT(whole.t_MemN, 3 * OutputDrain::kLines);
    const int32_t entities = CountEntityLines(whole);
    const std::u16string path = folder / u"JWC_TEMP.TXT";
    ASSERT_TRUE(whole.SaveTempFile(path));
    std::string expected;
    ASSERT_TRUE(platform::ReadWholeFile(path, expected));

    for (const bool esc : {false, true}) {
      SCOPED_TRACE(esc ? "made whole" : "written as it is made");
      TJGdata jg = FromBytes(drawing);
      jg.MojiCode = utf8;
      jg.MojiBom = mark;
      JobRequest request;
      request.task = JobTask::Flip;
      request.flipType = kFlipBoth;
      request.escAbandons = esc;
      request.countEntities = true;
      // The most lines the command buffer held while the answer's bytes were handed on.
      std::string got;
      int32_t held = 0;
      const JobTarget target([&](const JobTarget::Producer& produce) {
        return produce([&](std::string_view piece) {
          got.append(piece);
          held = std::max(held, jg.t_MemN);
          return true;
        });
      });
      const JobResult result = RunJob(jg, request, target);
      EXPECT_EQ(result.status, JobStatus::Done);
      EXPECT_TRUE(result.written);
      EXPECT_TRUE(got == expected) << got.size() << " bytes against " << expected.size();
      if (esc) {
        EXPECT_EQ(held, whole.t_MemN);
      } else {
        EXPECT_LT(held, OutputDrain::kLines + 16);
      }
      EXPECT_EQ(result.entities, entities);
      EXPECT_EQ(result.texts, jg.EntTextN);
      EXPECT_EQ(result.changed + result.kept, result.texts);
      EXPECT_EQ(jg.t_MemN, 0);
    }
  }
}

TEST(JobOutput, EntitiesAreCountedFromTheOutputLines) {
  TJGdata jg;
  for (const char16_t* line : {u"hd", u"bz", u"lg0", u"ly0", u"lc1", u"lt1", u"lw2", u"cn1", u"cn0 2 2 0 1", u"cc3",
                               u"cn\"$x", u"pn2", u"lc10 255", u"z1", u"z5", u"0 0 1 1", u"pl", u"1 1 2 2", u"#",
                               u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5", u"ch 0 0 1 0 \"A", u"cc0", u"ci 1 1 1",
                               u"pt 1 2", u"sl 0 0 1 0", u"sc 0 0 5 1 0 0 360 0", u"lg0", u"ly0", u"h#note"})
    jg.SendMem(line);
  // plain line x2, dimension, text, circle, point, solid, circular solid
  EXPECT_EQ(CountEntityLines(jg), 8);
}

// Protected entities are left out by testing them: the order list, which a caller of the library
// holds, is the same afterwards, so a second answer and every read of the document see it whole.
TEST(JobOutput, ProtectedEntitiesAreLeftOutAndTheOrderListStays) {
  TJGdata jg = FromBytes(kProtected);
  ASSERT_EQ(jg.EntN, 4);
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < jg.EntN; ++i) kinds.push_back(jg.EntNo[static_cast<std::size_t>(i)].yn);
  const std::string expected =
      "hd\r\nlg1\r\nly0\r\ncn0 4 5 1 1\r\ncc0\r\n"
      "cn\"$<\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e>\r\nch 10 20 1 0 \"ABC\r\n"
      "ly1\r\nlc1\r\nlt1\r\n0 0 5 0\r\nlg0\r\nly0\r\n";
  for (int round = 0; round < 2; ++round) {
    std::string got;
    EXPECT_EQ(RunJob(jg, JobRequest{}, JobTarget::Memory(got)).status, JobStatus::Done);
    EXPECT_EQ(got, expected) << "round " << round;
    for (int32_t i = 0; i < jg.EntN; ++i) EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i)].yn, kinds[i]) << i;
  }
}

struct EscHeld {
  EscHeld() { platform::SetEscProbe([] { return true; }); }
  ~EscHeld() { platform::SetEscProbe(nullptr); }
};

// Esc while the window makes its answer leaves the host "hq" and nothing else, whatever the
// selection and its encoding; an answer written as it is made does not look at the key.
TEST(JobOutput, EscLeavesTheHostOnlyHq) {
  const EscHeld esc;
  // The second leaves the closing layer lines after Esc threw the rest away.
  for (const std::string& input : {std::string("cn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"ABC\r\n"),
                                   std::string("\xEF\xBB\xBFlg3\r\nly2\r\nbz\r\n0 0 1 1\r\n")}) {
    for (const bool whole : {true, false}) {
      TJGdata jg = FromBytes(input);
      JobRequest request;
      request.task = JobTask::Flip;
      request.hostNotice = true;
      request.escAbandons = whole;
      std::string got;
      const JobResult result = RunJob(jg, request, JobTarget::Memory(got));
      if (whole) {
        EXPECT_EQ(result.status, JobStatus::Abandoned);
        EXPECT_EQ(got, "hq\r\n");
      } else {
        EXPECT_EQ(result.status, JobStatus::Done);
        EXPECT_EQ(LinesOf(got).front(), "hd");
        EXPECT_EQ(LinesOf(got).back().rfind("h#", 0), 0u) << got;
      }
    }
  }
}

// A run that cannot be done for the host leaves it only "he" and why, in the selection's encoding,
// and changes no text; one that can ends with the host's notice, counted as the flip or set went.
TEST(JobRequests, RefusalsLeaveOnlyTheReasonAndADoneJobEndsWithTheNotice) {
  const std::string mirrored = "cn0 -8 8 1 2\r\ncc0\r\nch 100 50 8.5 0 \"AB\r\n";
  const std::string lines = "\xEF\xBB\xBF" "0 0 1 1\r\nci 0 0 5\r\n";
  const std::string texts = "cn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"ABC\r\ncc4\r\nch 0 0 1 0 \"D\r\n";
  const std::string unrepresentable = "\xEF\xBB\xBF" "cn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"\xC2\xA5\r\n";
  struct Row {
    const char* what;
    std::string input;
    JobTask task;
    JobStatus status;
    std::string last;  // the answer's last line (all of it for a refusal), UTF-8
    int32_t changed, kept;
  };
  const std::u16string flipped = HostNotice(kFlipLeftRight, -1, 1, 1);
  const std::u16string set = HostNotice(-1, 2, 2, 0);
  const Row rows[] = {
      {"mirrored", mirrored, JobTask::Flip, JobStatus::Mirrored,
       "he" + platform::ToUtf8(HostErrorMessage(JobFault::Mirrored, u"1")), 0, 0},
      {"no text", lines, JobTask::Flip, JobStatus::NoText, "he" + platform::ToUtf8(HostErrorMessage(JobFault::NoText)),
       0, 0},
      {"a character CP932 cannot hold", unrepresentable, JobTask::Flip, JobStatus::Unrepresentable,
       "he" + platform::ToUtf8(HostErrorMessage(JobFault::Unrepresentable)), 1, 0},
      {"flip", texts, JobTask::Flip, JobStatus::Done, "h#" + platform::ToUtf8(flipped), 1, 1},
      {"set", texts, JobTask::Set, JobStatus::Done, "h#" + platform::ToUtf8(set), 2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TJGdata jg = FromBytes(r.input);
    // The unrepresentable row is written in the ANSI code page, whatever it came in.
    const bool ansi = r.status == JobStatus::Unrepresentable;
    const bool utf8 = jg.MojiCode && !ansi;
    JobRequest request;
    request.task = r.task;
    request.flipType = kFlipLeftRight;
    request.baseCode = 2;
    request.refuseMirrored = request.refuseNoText = request.unrepresentableToHost = request.hostNotice = true;
    request.countEntities = true;
    if (ansi) request.encoding = platform::SaveEncoding::Ansi;
    const int32_t code = jg.EntTextN > 0 ? jg.EntText[0].cc : -1;
    std::string got;
    const JobResult result = RunJob(jg, request, JobTarget::Memory(got));
    EXPECT_EQ(result.status, r.status);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.changed, r.changed);
    EXPECT_EQ(result.kept, r.kept);
    EXPECT_EQ(got.rfind("\xEF\xBB\xBF", 0) == 0, utf8);
    const std::vector<std::string> answer = LinesOf(got);
    ASSERT_FALSE(answer.empty());
    const std::string last = utf8 ? answer.back() : platform::ToUtf8(platform::AnsiToUtf16(answer.back()));
    EXPECT_EQ(last, r.last);
    if (r.status == JobStatus::Done) {
      EXPECT_EQ(answer.front(), "hd");
    } else {
      EXPECT_EQ(answer.size(), 1u);
    }
    if (r.status == JobStatus::Mirrored) EXPECT_EQ(jg.EntText[0].cc, code);
    // No text is a refusal made after the answer was made, to nowhere: its entities are counted.
    if (r.status == JobStatus::NoText) EXPECT_EQ(result.entities, 2);
  }
}

// The document as the caller edited it goes back with the caller's notice last; the line CP932
// cannot hold is the one named, the notice's own line included.
TEST(JobRequests, TheCallersNoticeAndTheLineTheCodePageCannotHold) {
  const std::string input = "\xEF\xBB\xBF" "0 0 1 1\r\nch 10 20 1 0 \"\xC2\xA5\r\n";
  struct Row {
    std::u16string notice;
    platform::SaveEncoding enc;
    JobStatus status;
    int32_t line;
  };
  const Row rows[] = {
      {u"完了", platform::SaveEncoding::Utf8Bom, JobStatus::Done, 0},
      {u"完了", platform::SaveEncoding::Ansi, JobStatus::Unrepresentable, 0},
      {u"\u00A5", platform::SaveEncoding::Utf8Bom, JobStatus::Done, 0},
  };
  std::string utf8;
  for (const Row& r : rows) {
    TJGdata jg = FromBytes(input);
    JobRequest request;
    request.notice = r.notice;
    request.encoding = r.enc;
    std::string got;
    const JobResult result = RunJob(jg, request, JobTarget::Memory(got));
    EXPECT_EQ(result.status, r.status);
    if (r.status != JobStatus::Done) {
      EXPECT_FALSE(result.written);
      EXPECT_TRUE(got.empty());
      // The text's line, counted in the same answer written in UTF-8.
      const std::vector<std::string> lines = LinesOf(utf8);
      std::size_t k = 0;
      while (k < lines.size() && lines[k].find("\xC2\xA5") == std::string::npos) ++k;
      EXPECT_EQ(result.unrepresentableLine, static_cast<int32_t>(k + 1));
      continue;
    }
    utf8 = got;
    EXPECT_EQ(LinesOf(got).back(), "h#" + platform::ToUtf8(r.notice));
  }
  // A selection CP932 can hold, with a notice it cannot: the notice's line is named.
  TJGdata jg = FromBytes("0 0 1 1\r\n");
  JobRequest request;
  request.notice = u"\u00A5";
  std::string got;
  const JobResult result = RunJob(jg, request, JobTarget::Memory(got));
  EXPECT_EQ(result.status, JobStatus::Unrepresentable);
  EXPECT_EQ(result.unrepresentableLine, 7);  // hd lg0 ly0 lc1 lt1 and the line, then the notice
}

// A target that takes nothing fails the write, one that runs out of memory fails it as that; a
// character the code page cannot hold is told apart from both, even when the target fails too.
TEST(JobTargets, FailuresSayWhetherTheDrawingTheWriteOrTheMemoryFailed) {
  // YEN SIGN in the last text: the ANSI code page has no exact form for it. Before it come more than
  // two mebibytes, so a refused write is met first.
  const std::string drawing = LargeDrawing(80000) + "ch 0 0 1 0 \"\xC2\xA5\r\n";
  enum class Put { Takes, Refuses, Throws };
  struct Row {
    bool utf8;
    Put put;
    JobStatus status;
  };
  const Row rows[] = {{false, Put::Takes, JobStatus::Unrepresentable},
                      {true, Put::Refuses, JobStatus::WriteFailed},
                      {false, Put::Refuses, JobStatus::WriteFailed},
                      {true, Put::Throws, JobStatus::OutOfMemory},
                      {true, Put::Takes, JobStatus::Done}};
  for (const Row& r : rows) {
    for (const bool whole : {false, true}) {
      TJGdata jg = FromBytes(drawing);
      jg.MojiCode = r.utf8;
      JobRequest request;
      request.escAbandons = whole;
      const JobTarget target([&r](const JobTarget::Producer& produce) {
        return produce([&r](std::string_view) {
          if (r.put == Put::Throws) throw std::bad_alloc();
          return r.put == Put::Takes;
        });
      });
      const JobResult result = RunJob(jg, request, target);
      EXPECT_EQ(result.status, r.status) << static_cast<int>(r.put) << (whole ? " whole" : " streamed");
      EXPECT_EQ(result.written, r.status == JobStatus::Done);
      EXPECT_EQ(jg.t_MemN, 0);
    }
  }
}

// A file target is replaced atomically: whatever fails, the file keeps its bytes and no temporary
// file is left beside it.
TEST(JobTargets, AFileThatCannotTakeTheAnswerKeepsItsBytes) {
  const test::TempFolder folder;
  const std::u16string path = folder / u"JWC_TEMP.TXT";
  const std::string host = "hq\r\ncn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"\xC2\xA5\r\n";
  for (const bool outOfMemory : {false, true}) {
    std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << host;
    TJGdata jg = FromBytes(outOfMemory ? "0 0 1 1\r\n" : "\xEF\xBB\xBF" "ch 0 0 1 0 \"\xC2\xA5\r\n");
    JobRequest request;
    request.encoding = platform::SaveEncoding::Ansi;
    const JobTarget throwing([&path](const JobTarget::Producer& produce) {
      return platform::WriteFileAtomically(path, [&](const platform::PieceWriter&) {
        return produce([](std::string_view) -> bool { throw std::bad_alloc(); });
      });
    });
    const JobResult result = RunJob(jg, request, outOfMemory ? throwing : JobTarget::File(path));
    EXPECT_EQ(result.status, outOfMemory ? JobStatus::OutOfMemory : JobStatus::Unrepresentable);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, host);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  }
}

TEST(JobAnswers, ErrorAndQuitNeedNoSelection) {
  std::string bytes;
  ASSERT_TRUE(AnswerQuit(JobTarget::Memory(bytes)));
  EXPECT_EQ(bytes, "hq\r\n");
  ASSERT_TRUE(AnswerError(JobTarget::Memory(bytes), u"文字がありません", platform::SaveEncoding::Ansi));
  EXPECT_EQ(bytes, "he\x95\xb6\x8e\x9a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\r\n");
  ASSERT_TRUE(AnswerError(JobTarget::Memory(bytes), u"ok", platform::SaveEncoding::Utf8Bom));
  EXPECT_EQ(bytes, "\xEF\xBB\xBFheok\r\n");
  const JobTarget refusing([](const JobTarget::Producer&) { return false; });
  EXPECT_FALSE(AnswerQuit(refusing));
  EXPECT_FALSE(AnswerError(refusing, u"x", platform::SaveEncoding::Ansi));
}

}  // namespace
}  // namespace quorrin
