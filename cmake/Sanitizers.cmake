# Sanitizer builds of the whole program: every target, the framework's modules included, is
# compiled and linked with the chosen runtime (ThreadSanitizer needs every thread's code
# instrumented). Each belongs in a build folder of its own (scripts/sanitize.sh keeps build-asan
# and build-tsan); the default build is untouched. A ThreadSanitizer report makes the program exit
# with an error when it ends, so the test that raced fails.
option(BRIMVALE_SANITIZE_ADDRESS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(BRIMVALE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)

if(BRIMVALE_SANITIZE_ADDRESS AND BRIMVALE_SANITIZE_THREAD)
    message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot share a build: choose one of "
                        "BRIMVALE_SANITIZE_ADDRESS and BRIMVALE_SANITIZE_THREAD.")
endif()

set(BRIMVALE_SANITIZERS)
if(BRIMVALE_SANITIZE_ADDRESS)
    # GCC's undefined set leaves out float-cast-overflow (a NaN or huge float cast to int); every
    # finding stops the program, so a test cannot pass over one.
    set(BRIMVALE_SANITIZERS address,undefined,float-cast-overflow)
    add_compile_options(-fno-sanitize-recover=all)
elseif(BRIMVALE_SANITIZE_THREAD)
    set(BRIMVALE_SANITIZERS thread)
endif()

if(BRIMVALE_SANITIZERS)
    add_compile_options(-fsanitize=${BRIMVALE_SANITIZERS} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${BRIMVALE_SANITIZERS})
endif()
