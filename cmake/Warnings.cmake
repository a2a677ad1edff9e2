# Warnings are errors for our own code; third-party headers are included as system headers.
function(km_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
