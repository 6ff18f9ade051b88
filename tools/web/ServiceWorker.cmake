# Writes the page's service worker: its cache named by a hash of the files it keeps, so that
# each build replaces the files of the one before, and each file listed with its own hash.
#   cmake -DPAGE_DIR=out -DTEMPLATE=sw.js.in -DFILES="a;b" -P ServiceWorker.cmake
set(hashes)
set(PAGE_FILES)
foreach(file ${FILES})
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes ${hash})
  list(APPEND PAGE_FILES "['${file}', '${hash}']")
endforeach()
string(SHA256 PAGE_HASH "${hashes}")
string(SUBSTRING ${PAGE_HASH} 0 16 PAGE_HASH)
list(JOIN PAGE_FILES ",\n             " PAGE_FILES)
configure_file(${TEMPLATE} ${PAGE_DIR}/sw.js @ONLY)
