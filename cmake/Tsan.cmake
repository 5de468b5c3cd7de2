# ThreadSanitizer: any report is fatal.
set(zan_tsan_flags -fsanitize=thread -fno-omit-frame-pointer)
add_compile_options(${zan_tsan_flags})
add_link_options(${zan_tsan_flags})
