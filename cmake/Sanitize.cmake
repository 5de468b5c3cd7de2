# AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer; any report is fatal.
set(zan_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${zan_sanitize_flags})
add_link_options(${zan_sanitize_flags})
