find_package(Threads REQUIRED)

# Every folder below src/ (except main/) is one static library vk_<folder> of all its .cpp
# files, listed bottom to top. Includes only run down the list, but a lower folder's service
# interfaces have their default answers defined in the folder above that answers them, so
# programs and tests link the libraries as one group through vk_all.
set(VALDREKON_MODULES platform core game gfx rules world net spells ai view audio ui campaign frontend editor app)

function(valdrekon_add_modules)
  set(libraries)
  foreach(folder IN LISTS VALDREKON_MODULES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
    if(NOT sources)
      continue()
    endif()
    add_library(vk_${folder} STATIC ${sources})
    target_include_directories(vk_${folder} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(vk_${folder} PUBLIC valdrekon_options Threads::Threads)
    list(APPEND libraries vk_${folder})
  endforeach()
  # The window backend of the platform layer shows the display through SDL2.
  find_package(SDL2 REQUIRED)
  target_link_libraries(vk_platform PUBLIC SDL2::SDL2)
  # The peer network of the platform layer runs over ENet.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
  target_link_libraries(vk_platform PRIVATE PkgConfig::ENET)
  # The font system of the display renders outline fonts with FreeType 2.
  find_package(Freetype REQUIRED)
  target_link_libraries(vk_gfx PRIVATE Freetype::Freetype)
  # The sound library of the platform layer plays through OpenAL Soft and decodes and encodes
  # sound files with FFmpeg.
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libswscale libavutil)
  target_link_libraries(vk_platform PRIVATE PkgConfig::OPENAL PkgConfig::FFMPEG)
  list(JOIN libraries "," grouped)
  add_library(vk_all INTERFACE)
  target_link_libraries(vk_all INTERFACE "$<LINK_GROUP:RESCAN,${grouped}>" valdrekon_options Threads::Threads)
  target_include_directories(vk_all INTERFACE "${PROJECT_SOURCE_DIR}/src")
endfunction()

# valdrekon_test_suite(<folder>)
# Builds every .cpp below tests/<folder>/ into one GoogleTest program.
function(valdrekon_test_suite folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_include_directories(test_${folder} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(test_${folder} PRIVATE vk_test_support vk_datakit vk_all GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST)
endfunction()
