# find_package(Morvelc): the reader library Morvelc::morvelc_nls, the tool
# Morvelc::morvelc and the function morvelc_attach().
include("${CMAKE_CURRENT_LIST_DIR}/MorvelcTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/MorvelcAttach.cmake")
