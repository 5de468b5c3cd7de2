# libFuzzer targets (clang only): the library is built with coverage and the address and
# undefined-behaviour sanitizers; only the fuzz targets link libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZAN_FUZZ needs clang (CXX=clang++)")
endif()
set(zan_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${zan_fuzz_flags})
add_link_options(-fsanitize=address,undefined)
