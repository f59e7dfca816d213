# Every dependency is a Debian package installed by scripts/setup; nothing is downloaded here.
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(OpenAL REQUIRED)

if(NC_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(NC_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Window, rendering and UI.
find_package(SDL2 CONFIG REQUIRED)
find_package(GLEW REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Physics and navigation.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(nc_recast INTERFACE)
target_include_directories(nc_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(nc_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
add_library(Recast::Recast ALIAS nc_recast)
# Network and data.
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(GIF REQUIRED)

# Headers of system packages never trip our -Werror.
foreach(dep fmt::fmt glm::glm nlohmann_json::nlohmann_json SDL2::SDL2 GLEW::GLEW PkgConfig::STB PkgConfig::BULLET)
  if(TARGET ${dep})
    get_target_property(_inc ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(_inc)
      set_target_properties(${dep} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_inc}")
    endif()
  endif()
endforeach()

# The Android bridge over JNI and its test against a real JVM (Debian: default-jdk-headless).
# Optional: without a JDK neither is built.
find_package(JNI COMPONENTS JVM)
find_package(Java COMPONENTS Development)
