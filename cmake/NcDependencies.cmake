# Every dependency is a Debian package installed by scripts/setup; nothing is downloaded here.
find_package(PkgConfig REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(OpenAL REQUIRED)

# Debian's glm and fmt configs are fine; mark their headers SYSTEM so -Werror never trips on them.
foreach(dep fmt::fmt glm::glm nlohmann_json::nlohmann_json)
  if(TARGET ${dep})
    get_target_property(_inc ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(_inc)
      set_target_properties(${dep} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_inc}")
    endif()
  endif()
endforeach()

if(NC_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(NC_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
