# Run at build time: makes an assembler source that carries one binary file as the
# symbols <SYMBOL> and <SYMBOL>_end, or, given RC_TYPE and RC_ID, a resource script
# <SYMBOL>.rc that makes it the Windows resource of that type and id. A missing input
# gives an empty run of bytes (and no resource), so the program still builds and simply
# lacks the image.
#   cmake -DINPUT=file -DOUTPUT_DIR=dir -DSYMBOL=name -DWINDOWS=ON|OFF [-DRC_TYPE=t -DRC_ID=n] -P embed.cmake
set(copy ${OUTPUT_DIR}/${SYMBOL}.bin)
if(EXISTS "${INPUT}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${INPUT}" "${copy}")
else()
  if(EXISTS "${copy}")
    file(SIZE "${copy}" size)
  else()
    set(size -1)
  endif()
  if(NOT size EQUAL 0)
    file(WRITE "${copy}" "")
  endif()
endif()
# Files are rewritten only when their text changes, so nothing is rebuilt for nothing.
function(qz_write_if_changed source text)
  if(EXISTS "${source}")
    file(READ "${source}" old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${source}" "${text}")
  endif()
endfunction()
if(DEFINED RC_TYPE)
  # An empty resource would break the linker's merge of the resource sections (".rsrc merge
  # failure: corrupt .rsrc section"), and a script without any resource does not compile:
  # until its input exists the image is left out, and a byte of another type stands in.
  file(SIZE "${copy}" size)
  if(size EQUAL 0)
    qz_write_if_changed(${OUTPUT_DIR}/${SYMBOL}.rc
      "// ${SYMBOL}: ${INPUT} is not built yet; the resource ${RC_TYPE} ${RC_ID} is left out.\n${RC_ID} QZ_NOT_BUILT { \"\\0\" }\n")
  else()
    qz_write_if_changed(${OUTPUT_DIR}/${SYMBOL}.rc "${RC_ID} ${RC_TYPE} \"${copy}\"\n")
  endif()
  return()
endif()
if(WINDOWS)
  set(section ".section .rdata,\"dr\"")
else()
  set(section ".section .rodata")
endif()
set(text "${section}
.balign 16
.globl ${SYMBOL}
${SYMBOL}:
.incbin \"${copy}\"
.globl ${SYMBOL}_end
${SYMBOL}_end:
.byte 0
")
if(NOT WINDOWS)
  string(APPEND text ".section .note.GNU-stack,\"\",@progbits\n")
endif()
qz_write_if_changed(${OUTPUT_DIR}/${SYMBOL}.S "${text}")
