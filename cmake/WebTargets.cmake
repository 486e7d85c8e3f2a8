# The browser build's programs: the page (clinic.js, clinic.wasm, clinic.data), the same game for
# node (clinic_node.js: --headless runs on the real file system), and the pure libraries' tests
# under node. Included by CMakeLists.txt once the libraries are defined.

set(web_main "${CMAKE_SOURCE_DIR}/src/app/front/BrowserMain.cpp")

# The page: assets and the UI font in one packed file, loaded before main.
add_executable(clinic ${web_main})
target_link_libraries(clinic PRIVATE clinic_app)
target_link_options(clinic PRIVATE -sENVIRONMENT=web -sINITIAL_MEMORY=67108864 -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CLINIC_HOST_FONT}@${CLINIC_FONT_FILE}")
set_target_properties(clinic PROPERTIES LINK_DEPENDS "${CMAKE_SOURCE_DIR}/assets")

# Programs for node are not shipped: a quick link is worth more than a small one.
set(node_link_options -O1 -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864)
add_executable(clinic_node ${web_main})
target_link_libraries(clinic_node PRIVATE clinic_app)
target_link_options(clinic_node PRIVATE ${node_link_options})

if(CLINIC_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, built for wasm.
  set(gtest_src /usr/src/googletest/googletest)
  set(gmock_src /usr/src/googletest/googlemock)
  add_library(web_gtest STATIC "${gtest_src}/src/gtest-all.cc" "${gmock_src}/src/gmock-all.cc"
    "${gtest_src}/src/gtest_main.cc")
  target_include_directories(web_gtest SYSTEM PUBLIC "${gtest_src}/include" "${gmock_src}/include"
    PRIVATE "${gtest_src}" "${gmock_src}")
  target_compile_options(web_gtest PRIVATE -w)

  # The libraries that draw nothing and touch no device: their tests run under node as they are.
  file(GLOB web_tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/frame/*_test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/simulation/*_test.cpp")
  # These look at the desktop's save file itself.
  list(FILTER web_tests EXCLUDE REGEX "/SaveKeys_test\\.cpp$")
  list(APPEND web_tests "${CMAKE_SOURCE_DIR}/tests/platform/CharConv_test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/platform/LocalStorageStore_test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/platform/PrefValue_test.cpp")
  file(GLOB test_support CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
  set(ASSETS "${CMAKE_SOURCE_DIR}/assets")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/web/node-tests-pre.js" "${CMAKE_BINARY_DIR}/node-tests-pre.js" @ONLY)
  include(GoogleTest)
  foreach(t ${web_tests})
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" ${t})
    string(REGEX REPLACE "/.*" "" layer ${rel})
    get_filename_component(tname ${t} NAME_WE)
    set(target web_test_${layer}_${tname})
    set(support ${test_support})
    if(NOT layer STREQUAL "simulation")
      list(FILTER support EXCLUDE REGEX ".*/support/Sim[^/]*$")
    endif()
    add_executable(${target} ${t} ${support})
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    if(layer STREQUAL "platform")
      target_link_libraries(${target} PRIVATE clinic_platform)
    else()
      target_link_libraries(${target} PRIVATE clinic_${layer})
    endif()
    target_link_libraries(${target} PRIVATE web_gtest)
    target_compile_definitions(${target} PRIVATE CLINIC_ASSETS_DIR="${CLINIC_ASSETS_DIR}")
    target_link_options(${target} PRIVATE -O1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864 -lnodefs.js
      "SHELL:--pre-js ${CMAKE_BINARY_DIR}/node-tests-pre.js")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS "${CMAKE_BINARY_DIR}/node-tests-pre.js")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "web.")
  endforeach()
endif()
