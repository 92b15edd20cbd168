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

# QML modules are compiled to byte code only. The QML compiled to C++ costs
# minutes of build time for each clean build and is not needed for a start-up
# that the byte code already serves. Called once, after every folder is added.
function(mervanta_qml_bytecode_only)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(uri ${target} QT_QML_MODULE_URI)
      if(uri)
        set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
      endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()
