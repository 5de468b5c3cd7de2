# Fails when the thread-local block of an ELF file (the memory size of its PT_TLS program
# header) is larger than LIMIT bytes.
#
#   cmake -DFILE=libZANEngine.so -DLIMIT=64 -P CheckTls.cmake
#
# The library's per-thread variables use the initial-exec model (src/common/KoThreadLocal.h),
# so a process that opens it at run time places its block in the small reserve of static
# thread storage that the dynamic loader keeps for such libraries; past it, dlopen fails with
# "cannot allocate memory in static TLS block".
if(NOT DEFINED FILE OR NOT DEFINED LIMIT)
  message(FATAL_ERROR "CheckTls.cmake: FILE and LIMIT must be given")
endif()

# The unsigned little-endian number of SIZE bytes at OFFSET of FILE.
function(zan_read_number out offset size)
  file(READ "${FILE}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR wanted "${size} * 2")
  if(NOT digits EQUAL wanted)
    message(FATAL_ERROR "${FILE}: ends inside its ELF headers")
  endif()
  math(EXPR lastDigit "${digits} - 2")
  set(reversed "")
  foreach(i RANGE 0 ${lastDigit} 2)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    string(PREPEND reversed "${byte}")
  endforeach()
  math(EXPR value "0x${reversed}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

file(READ "${FILE}" ident LIMIT 6 HEX)
if(NOT ident MATCHES "^7f454c46(01|02)01$")
  message(FATAL_ERROR "${FILE}: not a little-endian ELF file")
endif()
if(CMAKE_MATCH_1 STREQUAL "02")
  # ELF64: e_phoff, e_phentsize, e_phnum; p_memsz of a program header.
  zan_read_number(headers 32 8)
  zan_read_number(entrySize 54 2)
  zan_read_number(count 56 2)
  set(memSizeAt 40)
  set(memSizeBytes 8)
else()
  zan_read_number(headers 28 4)
  zan_read_number(entrySize 42 2)
  zan_read_number(count 44 2)
  set(memSizeAt 20)
  set(memSizeBytes 4)
endif()

set(tls 0)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last})
    math(EXPR at "${headers} + ${i} * ${entrySize}")
    zan_read_number(type ${at} 4)
    if(type EQUAL 7) # PT_TLS
      math(EXPR at "${at} + ${memSizeAt}")
      zan_read_number(tls ${at} ${memSizeBytes})
    endif()
  endforeach()
endif()

if(tls GREATER LIMIT)
  # The figures on a line of their own (an error's text is wrapped).
  message(NOTICE "${FILE}: a thread-local block of ${tls} bytes, more than the ${LIMIT} allowed")
  message(FATAL_ERROR "Keep per-thread state behind one pointer (src/common/KoThreadLocal.h).")
endif()
