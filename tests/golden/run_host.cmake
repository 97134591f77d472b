# quorrin-flip --host, as the host's batch files run it. Every case runs twice on a fresh copy of its
# input: without --host and with it. Both runs must end with the same status, stderr and (unless the
# target is standard output) stdout; without --host the target keeps its bytes (or stays absent),
# with --host it must hold exactly the expected file: the output and the host's notice (h#), or the
# host's single error line (he).
file(REMOVE_RECURSE ${WORK})
set(H ${DATA}/host)

function(fail_case name what)
  message(SEND_ERROR "${name}: ${what}" ${ARGN})
endfunction()

function(same_bytes name what a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    set(got "(absent)")
    set(want "(absent)")
    if(EXISTS ${a})
      file(READ ${a} got HEX)
    endif()
    if(EXISTS ${b})
      file(READ ${b} want HEX)
    endif()
    fail_case(${name} "${what}: ${a} differs from ${b}\n  got:      ${got}\n  expected: ${want}")
  endif()
endfunction()

# host_case(NAME INPUT STATUS TARGET PLAIN HOST args...): INPUT is copied to the case's JWC_TEMP.TXT
# (NONE: no file there) and also fed to standard input; in the arguments FILE stands for that file
# and DIR for the case's folder. TARGET is FILE, STDOUT or a path under DIR. PLAIN and HOST are the
# files the target must equal without and with --host; KEEP: the target keeps its bytes, or nothing
# is written there. --host goes last, after any wrong argument, as the parser must still find it.
function(host_case name input status target want_plain want_host)
  set(dir ${WORK}/${name})
  set(exchange ${dir}/JWC_TEMP.TXT)
  list(TRANSFORM ARGN REPLACE "^FILE$" "${exchange}" OUTPUT_VARIABLE args)
  list(TRANSFORM args REPLACE "^DIR" "${dir}")
  string(REPLACE "DIR" "${dir}" target "${target}")
  set(stdin ${WORK}/empty-input)
  if(NOT input STREQUAL "NONE")
    set(stdin ${input})
  endif()
  if(target STREQUAL "STDOUT")
    set(written ${dir}/stdout)
  elseif(target STREQUAL "FILE")
    set(written ${exchange})
  else()
    set(written ${target})
  endif()
  foreach(mode plain host)
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    if(NOT input STREQUAL "NONE")
      file(COPY_FILE ${input} ${exchange})
    endif()
    set(extra)
    if(mode STREQUAL "host")
      set(extra --host)
    endif()
    execute_process(COMMAND ${EXE} ${args} ${extra} INPUT_FILE ${stdin} OUTPUT_FILE ${dir}/stdout
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    file(READ ${dir}/stdout out HEX)
    set(rc_${mode} "${rc}")
    set(err_${mode} "${err}")
    set(out_${mode} "${out}")
    set(expected ${want_${mode}})
    if(NOT expected STREQUAL "KEEP")
      same_bytes(${name} "${mode}" ${written} ${expected})
    elseif(target STREQUAL "STDOUT")
      if(NOT out STREQUAL "")
        fail_case(${name} "${mode}: wrote to standard output")
      endif()
    elseif(target STREQUAL "FILE" AND NOT input STREQUAL "NONE")
      same_bytes(${name} "${mode}: the exchange file must keep its bytes" ${exchange} ${input})
    elseif(EXISTS ${written})
      fail_case(${name} "${mode}: ${written} was written")
    endif()
    file(GLOB left ${dir}/*.tmp)
    if(left)
      fail_case(${name} "${mode}: temporary files left: ${left}")
    endif()
  endforeach()
  if(NOT rc_plain STREQUAL "${status}")
    fail_case(${name} "without --host: status ${rc_plain}, expected ${status} (stderr '${err_plain}')")
  endif()
  if(NOT rc_host STREQUAL rc_plain OR NOT err_host STREQUAL err_plain)
    fail_case(${name} "--host changed the status or stderr"
                      "\n  without: ${rc_plain} '${err_plain}'\n  with:    ${rc_host} '${err_host}'")
  endif()
  if(NOT target STREQUAL "STDOUT" AND NOT out_host STREQUAL out_plain)
    fail_case(${name} "--host changed stdout: '${out_host}'")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty-input "")

# Inputs and the plain golden outputs they give.
set(BZ ${DATA}/host_bz.txt)
set(BZ_LR ${DATA}/host_bz.lr.out)
set(ST ${DATA}/set_targets.txt)
set(ST_LR ${DATA}/set_targets.lower-right.out)

# Done: the output, then the host's notice; the notice follows the input's encoding (host_bz is
# CP932 as the host writes it, set_targets UTF-8 with its mark). The batch files' lists pick the same.
host_case(flip ${BZ} 0 FILE ${BZ_LR} ${H}/host_bz.lr.out --type lr FILE)
host_case(flip_click ${BZ} 0 FILE ${BZ_LR} ${H}/host_bz.lr.out --type lr,ud,both --pick 1 FILE)
host_case(set ${ST} 0 FILE ${ST_LR} ${H}/set_targets.lower-right.out --set 右下 FILE)
host_case(set_buttons ${ST} 0 FILE ${ST_LR} ${H}/set_targets.lower-right.out
          --set 左上,中上,右上,左中,中中,右中,左下,中下,右下 --pick 9 FILE)
host_case(set_streams ${ST} 0 STDOUT ${ST_LR} ${H}/set_targets.lower-right.out --set 2 -)
host_case(set_to_out ${ST} 0 DIR/out.txt ${ST_LR} ${H}/set_targets.lower-right.out --set 2 FILE -o DIR/out.txt)
# UTF-8 without a mark, as the host writes it for a batch file saved in UTF-8: output and notice too.
host_case(flip_utf8_nobom ${DATA}/enc_utf8_nobom.txt 0 FILE ${DATA}/enc_utf8_nobom.lr.out ${H}/enc_utf8_nobom.lr.out
          --type lr FILE)

# Wrong arguments with FILE known: status 2, and the host is told which value it could not read. The
# file is not read, so the line is in the host's code page even for a UTF-8 file.
host_case(bad_set ${BZ} 2 FILE KEEP ${H}/base_point.out --set 9 FILE)
host_case(bad_set_unpicked ${ST} 2 FILE KEEP ${H}/base_point.out --set 左上,9,右下 --pick 1 FILE)
host_case(bad_type ${BZ} 2 FILE KEEP ${H}/flip_type.out FILE --type x)
host_case(bad_type_unpicked ${BZ} 2 FILE KEEP ${H}/flip_type.out --type lr,ud,x --pick 2 FILE)
host_case(pick_too_large ${BZ} 2 FILE KEEP ${H}/pick.out --set 左上,中上,右上 --pick 4 FILE)
host_case(pick_empty ${BZ} 2 FILE KEEP ${H}/pick_empty.out --type lr,ud --pick= FILE)
host_case(list_without_pick ${BZ} 2 FILE KEEP ${H}/arguments.out --type lr,ud FILE)
host_case(pick_without_list ${BZ} 2 FILE KEEP ${H}/arguments.out --pick 1 FILE)
host_case(unknown_option ${BZ} 2 FILE KEEP ${H}/arguments.out --bogus --type lr FILE)
host_case(usage_to_out ${BZ} 2 DIR/out.txt KEEP ${H}/base_point.out --set 9 FILE -o DIR/out.txt)
host_case(usage_to_stdout ${BZ} 2 STDOUT KEEP ${H}/base_point.out --set 9 - -o -)
# FILE not known: nowhere to write.
host_case(two_files ${BZ} 2 FILE KEEP KEEP --set 9 FILE DIR/other.txt)
host_case(no_file ${BZ} 2 FILE KEEP KEEP --set 9)
host_case(output_without_name ${BZ} 2 FILE KEEP KEEP --type lr FILE --output=)

# FILE cannot be read: the host's message names it without its folder.
host_case(missing NONE 1 FILE KEEP ${H}/unreadable.out --type lr FILE)
host_case(missing_to_out NONE 1 DIR/out.txt KEEP ${H}/unreadable.out --type lr FILE -o DIR/out.txt)

# No text in the selection: a success without --host, an error line for the host, in the input's
# encoding.
host_case(no_text ${DATA}/all_kinds.txt 0 FILE ${DATA}/all_kinds.out ${H}/no_text.out --type both FILE)
host_case(no_text_utf8 ${DATA}/dimensions.txt 0 FILE ${DATA}/dimensions.out ${H}/no_text.utf8.out --set 4 FILE)
host_case(no_text_verbose ${DATA}/all_kinds.txt 0 STDOUT ${DATA}/all_kinds.out ${H}/no_text.out
          --type both - --verbose)

# A character the ANSI code page cannot hold: status 1, the drawing stays, the host is told why.
host_case(unrepresentable ${DATA}/cli_unrepresentable.txt 1 FILE KEEP ${H}/unrepresentable.out --type lr FILE)
host_case(unrepresentable_stdout ${DATA}/cli_unrepresentable.txt 1 STDOUT KEEP ${H}/unrepresentable.out
          --type lr -)

# The target cannot be written at all: status 1 and stderr as without --host, nothing is left.
host_case(unwritable ${BZ} 1 DIR/nowhere/out.txt KEEP KEEP --type lr FILE -o DIR/nowhere/out.txt)
host_case(unwritable_usage ${BZ} 2 DIR/nowhere/out.txt KEEP KEEP --set 9 FILE -o DIR/nowhere/out.txt)
