# Warnings for our own targets; zan_warnings is linked privately by each of them.
add_library(zan_warnings INTERFACE)
target_compile_options(zan_warnings INTERFACE -Wall -Wextra)
