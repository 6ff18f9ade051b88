# The libraries of the browser edition, from the prefix tools/web/build-libs.sh fills. They take
# the names the native build gets from pkg-config and CMake, so the folders link them unchanged.
# Asked at every configure: the script answers at once from its cache, and a changed source
# version or compiler gets its own prefix.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/build-libs.sh
                OUTPUT_VARIABLE GAME_WEB_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

function(web_library name)
  cmake_parse_arguments(L "" "" "FILES;DEPS;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM L_FILES PREPEND ${GAME_WEB_PREFIX}/lib/)
  list(TRANSFORM L_INCLUDES PREPEND ${GAME_WEB_PREFIX}/include)
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${L_FILES};${L_DEPS}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
endfunction()

web_library(ZLIB::ZLIB FILES libz.a INCLUDES /)
web_library(PNG::PNG FILES libpng16.a DEPS ZLIB::ZLIB INCLUDES /)
web_library(JPEG::JPEG FILES libjpeg.a INCLUDES /)
web_library(Freetype::Freetype FILES libfreetype.a INCLUDES /freetype2)
web_library(PkgConfig::SDL2 FILES libSDL2.a INCLUDES /SDL2)
web_library(HarfBuzz FILES libharfbuzz.a DEPS Freetype::Freetype)
web_library(PkgConfig::SDL2_TTF FILES libSDL2_ttf.a DEPS PkgConfig::SDL2 HarfBuzz Freetype::Freetype
            INCLUDES /SDL2)
web_library(PkgConfig::SDL2_MIXER FILES libSDL2_mixer.a DEPS PkgConfig::SDL2 INCLUDES /SDL2)

# The game catches its errors and goes on; the browser's default would end it at the first throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The pixel loops run four pixels at a time in WebAssembly's vector instructions, and memcpy and
# memset are the browser's own (memory.copy / memory.fill) instead of byte loops in the program.
# Every browser of the last four years has both (Chromium 91, Firefox 89, Safari 16.4).
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-msimd128 -mbulk-memory)
# The C++20 that the compiler's own C++ library lacks (std::bit_cast).
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/Compat.h")
