# quorrin-flip's contract as a command: each error prints one line naming the file and the reason
# and exits 1 (files) or 2 (usage); a failed write leaves no file and keeps the input as it was.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(<expected status> <expected stdout> <expected stderr> args...): exact comparison of all three.
function(run status want_out want_err)
  execute_process(COMMAND ${EXE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${rc}" STREQUAL "${status}" OR NOT "${out}" STREQUAL "${want_out}" OR NOT "${err}" STREQUAL "${want_err}")
    message(SEND_ERROR "quorrin-flip ${ARGN}\n  expected status ${status}, stdout '${want_out}', stderr '${want_err}'"
                       "\n  got      status ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endfunction()

function(expect_same_bytes a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(SEND_ERROR "${a} should equal ${b}")
  endif()
endfunction()

function(expect_only_files dir)
  file(GLOB present RELATIVE ${dir} ${dir}/*)
  list(SORT present)
  set(wanted ${ARGN})
  list(SORT wanted)
  if(NOT "${present}" STREQUAL "${wanted}")
    message(SEND_ERROR "${dir} holds '${present}', expected '${wanted}' (a temporary file left behind?)")
  endif()
endfunction()

set(P "quorrin-flip: ")
set(HINT " (see quorrin-flip --help)\n")

# Usage errors: status 2, one line, nothing written.
run(2 "" "${P}missing --type (lr, ud or both) or --set POS${HINT}")
run(2 "" "${P}missing --type (lr, ud or both) or --set POS${HINT}" x.txt)
run(2 "" "${P}--type and --set cannot be used together${HINT}" --type lr --set 2 x.txt)
run(2 "" "${P}bad flip type 'sideways' (expected lr, ud, both, 0, 1 or 2)${HINT}" --type sideways x.txt)
run(2 "" "${P}option --type needs a value: lr, ud or both${HINT}" x.txt --type)
run(2 "" "${P}missing FILE (the exchange file, or - for standard input)${HINT}" --type lr)
run(2 "" "${P}unknown option '--bogus'${HINT}" --bogus --type lr x.txt)
run(2 "" "${P}more than one FILE given ('a.txt' and 'b.txt')${HINT}" --type lr a.txt b.txt)

# Help and version go to standard output.
execute_process(COMMAND ${EXE} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: quorrin-flip --type TYPE" OR NOT err STREQUAL "")
  message(SEND_ERROR "--help: status ${rc}, stdout '${out}', stderr '${err}'")
endif()
run(0 "quorrin-flip ${VERSION}\n" "" --version)

# Inputs that cannot be read: status 1 and the system's reason; nothing is created.
run(1 "" "${P}cannot read '${WORK}/missing.txt': No such file or directory\n" --type lr ${WORK}/missing.txt)
file(MAKE_DIRECTORY ${WORK}/folder)
run(1 "" "${P}cannot read '${WORK}/folder': Is a directory\n" --type lr ${WORK}/folder)
expect_only_files(${WORK} folder)

# -o writes OUT and leaves FILE alone; --type takes numbers and --name=value.
file(COPY_FILE ${DATA}/worked_example.txt ${WORK}/in.txt)
run(0 "" "" --type=1 ${WORK}/in.txt -o ${WORK}/out.txt)
expect_same_bytes(${WORK}/in.txt ${DATA}/worked_example.txt)
expect_same_bytes(${WORK}/out.txt ${DATA}/worked_example.ud.out)

# --verbose: one line with texts read, base points changed, entities written.
run(0 "" "${P}2 texts read, 1 base points changed, 2 entities written\n" --verbose -t 2 ${WORK}/in.txt -o ${WORK}/out.txt)
expect_same_bytes(${WORK}/out.txt ${DATA}/worked_example.both.out)

# --set: every text gets the base point, by code, name or the host's Japanese name; a text already
# there keeps its line; the box of a text in a 1/100 group is scaled (no "bz").
file(COPY_FILE ${DATA}/set_targets.txt ${WORK}/set.txt)
run(0 "" "${P}4 texts read, 3 base points changed, 4 entities written\n" --set lower-right --verbose ${WORK}/set.txt)
expect_same_bytes(${WORK}/set.txt ${DATA}/set_targets.lower-right.out)
execute_process(COMMAND ${EXE} --set 中中 - -o - INPUT_FILE ${DATA}/set_targets.txt OUTPUT_FILE ${WORK}/set-centre.txt
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(SEND_ERROR "--set through the standard streams: status ${rc}, stderr '${err}'")
endif()
expect_same_bytes(${WORK}/set-centre.txt ${DATA}/set_targets.centre.out)
run(0 "" "" -s 4 ${DATA}/set_targets.txt -o ${WORK}/set-4.txt)
expect_same_bytes(${WORK}/set-4.txt ${DATA}/set_targets.centre.out)
file(REMOVE ${WORK}/set.txt ${WORK}/set-centre.txt ${WORK}/set-4.txt)

# Outputs that cannot be written: status 1, the reason, no file and no temporary file left.
run(1 "" "${P}cannot write '${WORK}/nowhere/out.txt': No such file or directory\n"
    --type lr ${WORK}/in.txt -o ${WORK}/nowhere/out.txt)
run(1 "" "${P}cannot write '${WORK}/folder': Is a directory\n" --type lr ${WORK}/in.txt -o ${WORK}/folder)
expect_only_files(${WORK} folder in.txt out.txt)
expect_same_bytes(${WORK}/in.txt ${DATA}/worked_example.txt)

# A character the ANSI code page cannot hold fails the in-place save, and the file keeps its bytes.
file(COPY_FILE ${DATA}/cli_unrepresentable.txt ${WORK}/hangul.txt)
run(1 "" "${P}cannot write '${WORK}/hangul.txt': a character of the drawing has no representation in the ANSI code page; nothing was written\n"
    --type lr ${WORK}/hangul.txt)
expect_same_bytes(${WORK}/hangul.txt ${DATA}/cli_unrepresentable.txt)
expect_only_files(${WORK} folder hangul.txt in.txt out.txt)
