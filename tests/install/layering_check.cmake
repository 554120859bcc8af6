# Compiles a file that includes SDL and GL headers with the game's include path: it must fail,
# so game code cannot reach the platform around the engine.
file(MAKE_DIRECTORY ${WORK})
set(flags -I${LAYERING} -I${SOURCE})
foreach(header SDL.h GLES2/gl2.h)
  file(WRITE ${WORK}/uses_platform.cpp "#include <${header}>\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} ${flags} -fsyntax-only ${WORK}/uses_platform.cpp
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(result EQUAL 0)
    message(FATAL_ERROR "game code could include <${header}>")
  endif()
  if(NOT errors MATCHES "game code must not include")
    message(FATAL_ERROR "<${header}> failed for another reason: ${errors}")
  endif()
endforeach()
# The engine's own header still compiles there.
file(WRITE ${WORK}/uses_engine.cpp "#include \"engine/engine.h\"\nint main() { return 0; }\n")
execute_process(COMMAND ${CXX} -std=c++20 ${flags} -fsyntax-only ${WORK}/uses_engine.cpp
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "engine/engine.h does not compile with the game's include path: ${errors}")
endif()
