# Strict warnings for the project's own targets (never applied to third-party code).
function(mervanta_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations
    # In a unity build every source is an included file, for which g++ warns
    # when a coroutine frame or lambda holds a type of an unnamed namespace.
    $<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order, so
# each subsystem folder plugs itself into the build without editing its parent.
function(mervanta_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The targets made in `folder` and every folder below it, into <out>.
function(mervanta_targets_under folder out)
  set(found "")
  set(folders ${folder})
  while(folders)
    list(POP_FRONT folders current)
    get_property(targets DIRECTORY ${current} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
    get_property(children DIRECTORY ${current} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Links <target> by gold where the toolchain has it (MERVANTA_TEST_LINKER_GOLD,
# see the top CMakeLists.txt): a third of the default linker's time. For the
# programs that only the build's own checks run (tests, benchmarks); the
# shipped binaries keep the default linker, which packs their relocations.
function(mervanta_link_by_gold target)
  if(MERVANTA_TEST_LINKER_GOLD)
    set_target_properties(${target} PROPERTIES MERVANTA_TEST_LINKER ON)
    target_link_options(${target} PRIVATE -fuse-ld=gold)
  endif()
endfunction()

# QML modules are compiled to byte code only. The QML compiled to C++ costs
# minutes of build time for each clean build and is not needed for a start-up
# that the byte code already serves. Called once, after every folder is added.
function(mervanta_qml_bytecode_only)
  mervanta_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(uri ${target} QT_QML_MODULE_URI)
    if(uri)
      set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    endif()
  endforeach()
endfunction()

# One feature of the application: a static library that is the QML module
# <URI> (its views served from "qrc:/<URI as a path>/..."), linked whole into
# the shell's library `app`. It links the base module "Mervanta" (app_base:
# the themes, the shared widgets, the router and the layers below them),
# which its views import; DEPENDS names the further libraries it uses (the
# calls engine, a parser). It never links the shell or another feature:
# scripts/check-layers and a small program per feature prove it. RESOURCES
# are served from "qrc:/<folder name>/..." (the feature's icons).
#
#   mervanta_add_feature(<name> URI <uri> SOURCES <files> [QML_FILES <files>]
#                        [RESOURCES <files>] [DEPENDS <targets>])
#
# The library is app_<name>; `app` links every feature and keeps a reference
# to each module's type registration (qml_register_types_<URI>), so that
# the linker keeps the registrations of a static module.
function(mervanta_add_feature name)
  cmake_parse_arguments(F "" "URI" "SOURCES;QML_FILES;RESOURCES;DEPENDS" ${ARGN})
  set(target app_${name})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${F_URI}
    VERSION 1.0
    NO_PLUGIN
    DEPENDENCIES QtQuick Mervanta
    SOURCES ${F_SOURCES}
    QML_FILES ${F_QML_FILES})
  # The type registration includes the headers by their file names.
  set(header_dirs "")
  foreach(source IN LISTS F_SOURCES)
    if(source MATCHES "\\.h$")
      get_filename_component(dir "${CMAKE_CURRENT_SOURCE_DIR}/${source}" DIRECTORY)
      list(APPEND header_dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} PRIVATE ${header_dirs})
  target_link_libraries(${target}
    PUBLIC app_base ${F_DEPENDS} Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 QCoro6::Core)
  if(F_RESOURCES)
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    qt_add_resources(${target} ${name}_resources PREFIX "/${folder}" FILES ${F_RESOURCES})
  endif()
  mervanta_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY MERVANTA_FEATURE_TARGETS ${target})
  # What the feature's headers need (its DEPENDS) reaches users of `app` too.
  set_property(GLOBAL APPEND PROPERTY MERVANTA_FEATURE_DEPENDS ${F_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY MERVANTA_FEATURE_URIS ${F_URI})
endfunction()

# Links every feature into `target` (the shell's library) and writes the
# source that keeps the type registration of the base module and of each
# feature module.
function(mervanta_link_features target)
  get_property(features GLOBAL PROPERTY MERVANTA_FEATURE_TARGETS)
  get_property(uris GLOBAL PROPERTY MERVANTA_FEATURE_URIS)
  list(PREPEND uris Mervanta)
  set(declarations "")
  set(references "")
  foreach(uri IN LISTS uris)
    string(REPLACE "." "_" symbol "qml_register_types_${uri}")
    string(APPEND declarations "void ${symbol}();\n")
    string(APPEND references "    &${symbol},\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/feature_modules.cpp)
  set(content "// Generated by mervanta_link_features(): the feature modules' type\n// registrations, referenced so that the linker keeps them.\n\n${declarations}\nnamespace mervanta {\n\nextern void (*const featureModuleRegistrations[])();\nvoid (*const featureModuleRegistrations[])() = {\n${references}};\n\n} // namespace mervanta\n")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
  target_sources(${target} PRIVATE ${file})
  set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  foreach(feature IN LISTS features)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${feature}>")
  endforeach()
  get_property(depends GLOBAL PROPERTY MERVANTA_FEATURE_DEPENDS)
  if(depends)
    list(REMOVE_DUPLICATES depends)
    target_link_libraries(${target} PUBLIC ${depends})
  endif()
endfunction()

# A small program per feature that links the feature's whole archive and
# what the feature links, without the shell's library: a symbol the feature
# needs from the shell or from another feature fails the link. Each program
# runs as the test app_feature_alone.<name>.
function(mervanta_feature_link_tests)
  get_property(features GLOBAL PROPERTY MERVANTA_FEATURE_TARGETS)
  get_property(uris GLOBAL PROPERTY MERVANTA_FEATURE_URIS)
  foreach(feature uri IN ZIP_LISTS features uris)
    string(REGEX REPLACE "^app_" "" name ${feature})
    string(REPLACE "." "_" symbol "qml_register_types_${uri}")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/feature_alone/${name}.cpp)
    set(content "// Generated by mervanta_feature_link_tests(): the feature ${name} linked
// without the shell.

void ${symbol}();

int main()
{
    return &${symbol} != nullptr ? 0 : 1;
}
")
    set(old "")
    if(EXISTS ${file})
      file(READ ${file} old)
    endif()
    if(NOT old STREQUAL content)
      file(WRITE ${file} "${content}")
    endif()
    add_executable(feature_alone_${name} ${file})
    set_target_properties(feature_alone_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/feature_alone)
    mervanta_link_by_gold(feature_alone_${name})
    target_link_libraries(feature_alone_${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${feature}>")
    add_test(NAME app_feature_alone.${name} COMMAND feature_alone_${name})
    set_tests_properties(app_feature_alone.${name} PROPERTIES LABELS app TIMEOUT 30)
  endforeach()
endfunction()
