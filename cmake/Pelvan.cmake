# pelvan_library(<target> [SHARED|MODULE] DEPS <targets...>)
# Builds every .cpp/.h/.ui/.qrc of the calling folder (not its subfolders with their own
# CMakeLists) into one library, with the source root on the include path.
function(pelvan_library target)
  cmake_parse_arguments(ARG "MODULE" "" "DEPS;DIRS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_DIRS})
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} SHARED ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default)
  pelvan_use_pch(${target})
endfunction()

function(pelvan_use_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash> <QtCore/QDate>
    <QtWidgets/QWidget> <QtWidgets/QDialog> <string> <vector> <memory> <optional>)
endfunction()
