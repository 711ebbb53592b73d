# Warnings and link options shared by every target of the project.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wpedantic)
  if(NAVU_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

# Shared libraries must resolve every symbol at link time, so that a missing
# definition shows in the build and not when a plugin is loaded.
function(navu_apply_library_link_options target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()
