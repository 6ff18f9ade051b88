# The browser page: the game linked for the browser, its data folder packed beside it, and the
# plain page that loads them; everything lands in out/.
set(GAME_WEB_DATA_DIR "" CACHE PATH "The built data/ folder (of a desktop build) the page carries")
if(NOT IS_DIRECTORY "${GAME_WEB_DATA_DIR}")
  message(FATAL_ERROR "GAME_WEB_DATA_DIR must name a built data/ folder (got '${GAME_WEB_DATA_DIR}')")
endif()

# No fonts are installed in a browser: the faces the game asks for travel with its data.
set(web_fonts)
foreach(font LiberationSans-Regular LiberationSans-Bold)
  find_file(GAME_WEB_FONT_${font} ${font}.ttf PATHS /usr/share/fonts/truetype/liberation2
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT GAME_WEB_FONT_${font})
    message(FATAL_ERROR "${font}.ttf not found: install the Debian package fonts-liberation2")
  endif()
  list(APPEND web_fonts ${GAME_WEB_FONT_${font}})
endforeach()
# Their licence travels with them.
set(web_font_licence /usr/share/doc/fonts-liberation2/copyright)

set(web_stage ${CMAKE_BINARY_DIR}/page/data)
file(GLOB web_data_files CONFIGURE_DEPENDS ${GAME_WEB_DATA_DIR}/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/page/data.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${GAME_WEB_DATA_DIR} ${web_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_stage}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${web_fonts} ${web_stage}/fonts/
  COMMAND ${CMAKE_COMMAND} -E copy ${web_font_licence} ${web_stage}/fonts/LiberationSans-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page/data.stamp
  DEPENDS ${web_data_files} ${web_fonts} ${web_font_licence}
  COMMENT "Staging the page's data"
  VERBATIM)
add_custom_target(web_data DEPENDS ${CMAKE_BINARY_DIR}/page/data.stamp)

set(web_page_dir ${CMAKE_SOURCE_DIR}/tools/web/page)
add_dependencies(${GAME_PROGRAM} web_data)
set_target_properties(${GAME_PROGRAM} PROPERTIES OUTPUT_NAME kelvora SUFFIX .js
                      LINK_DEPENDS "${CMAKE_BINARY_DIR}/page/data.stamp;${web_page_dir}/storage.js;${web_page_dir}/audio.js")
target_link_options(${GAME_PROGRAM} PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMAX_WEBGL_VERSION=2 -lidbfs.js
  "SHELL:--pre-js ${web_page_dir}/storage.js" "SHELL:--pre-js ${web_page_dir}/audio.js"
  "SHELL:--preload-file ${web_stage}@/data")

configure_file(${web_page_dir}/index.html ${GAME_OUT_DIR}/index.html COPYONLY)
