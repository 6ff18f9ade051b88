# The browser page: the game linked for the browser, its data folder packed beside it, and the
# plain page that loads them; everything lands in out/.
set(GAME_WEB_DATA_DIR "" CACHE PATH "The built data/ folder (of a desktop build) the page carries")
if(NOT IS_DIRECTORY "${GAME_WEB_DATA_DIR}")
  message(FATAL_ERROR "GAME_WEB_DATA_DIR must name a built data/ folder (got '${GAME_WEB_DATA_DIR}')")
endif()
# The same build renders the icon in its sizes beside its out/ folder.
set(GAME_WEB_ICON "${GAME_WEB_DATA_DIR}/../../icons/256/kelvora.png" CACHE FILEPATH
    "The 256 px icon of the build that made GAME_WEB_DATA_DIR")
if(NOT EXISTS "${GAME_WEB_ICON}")
  message(FATAL_ERROR "GAME_WEB_ICON must name the built 256 px icon (got '${GAME_WEB_ICON}')")
endif()

# The page offers Czech, the game's own language, and each language folder of the data (named
# by its code: de, pt_BR).
file(GLOB data_entries LIST_DIRECTORIES true RELATIVE ${GAME_WEB_DATA_DIR} CONFIGURE_DEPENDS
     ${GAME_WEB_DATA_DIR}/*)
set(PAGE_LANGUAGES "'cs'")
foreach(entry ${data_entries})
  if(IS_DIRECTORY ${GAME_WEB_DATA_DIR}/${entry} AND entry MATCHES "^[a-z][a-z][a-z]?(_[A-Z][A-Z])?$")
    string(APPEND PAGE_LANGUAGES ", '${entry}'")
  endif()
endforeach()

# No fonts are installed in a browser: the faces the game asks for travel with its data (the
# options' bold italic too: the same files as the desktop's, so that both draw the same pictures).
set(web_fonts)
foreach(font LiberationSans-Regular LiberationSans-Bold LiberationSans-BoldItalic)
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

# The page's own files beside the game, and its service worker, written after them all.
set(web_page_files index.html page.js page.css texts.js)
foreach(file ${web_page_files})
  configure_file(${web_page_dir}/${file} ${GAME_OUT_DIR}/${file} COPYONLY)
endforeach()
configure_file(${web_page_dir}/build.js.in ${GAME_OUT_DIR}/build.js @ONLY)
configure_file(${web_page_dir}/manifest.webmanifest.in ${GAME_OUT_DIR}/manifest.webmanifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/content/icon/kelvora.svg ${GAME_OUT_DIR}/icon.svg COPYONLY)
configure_file(${GAME_WEB_ICON} ${GAME_OUT_DIR}/icon-256.png COPYONLY)
set(web_shell ${web_page_files} build.js manifest.webmanifest icon.svg icon-256.png)
set(web_cached ${web_shell} kelvora.js kelvora.wasm kelvora.data)
# The game's three files come from its link, on which the command depends as a whole.
list(TRANSFORM web_shell PREPEND ${GAME_OUT_DIR}/ OUTPUT_VARIABLE web_shell_paths)
add_custom_command(
  OUTPUT ${GAME_OUT_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${GAME_OUT_DIR} -DTEMPLATE=${web_page_dir}/sw.js.in
          "-DFILES=${web_cached}" -P ${CMAKE_CURRENT_LIST_DIR}/ServiceWorker.cmake
  DEPENDS ${GAME_PROGRAM} ${web_shell_paths} ${web_page_dir}/sw.js.in
          ${CMAKE_CURRENT_LIST_DIR}/ServiceWorker.cmake
  COMMENT "Writing the page's service worker"
  VERBATIM)
add_custom_target(web_service_worker ALL DEPENDS ${GAME_OUT_DIR}/sw.js)
