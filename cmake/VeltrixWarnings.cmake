# Warnings for our own targets only; CI turns them into errors.
add_library(veltrix_warnings INTERFACE)
# Aggregates name only the fields they set; the others keep their default member initialisers.
target_compile_options(veltrix_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  target_compile_options(veltrix_warnings INTERFACE -Werror)
endif()

# Sanitizer build: the "asan" preset sets VELTRIX_SANITIZE.
option(VELTRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELTRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
