# AUTOMOC is on for the whole build (CMakeLists.txt), but most targets,
# nearly all test programs among them, declare no Qt meta-object of their
# own. For each of those the generator still runs (a moc scan of every
# source and header) and an empty mocs_compilation.cpp is compiled: about
# 200 generator runs and compilations for nothing in a clean build. Here
# AUTOMOC is turned off for every target none of whose files can need moc:
# no source, nor the header beside a source (Foo.h, Foo.hpp, Foo_p.h for
# Foo.cpp, the headers moc looks at), names a Qt meta-object macro or
# includes a moc output. A file that is not there at configure time (a
# generated source) keeps the target's AUTOMOC on.

set(tavi_moc_pattern "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_INTERFACES|Q_PLUGIN_METADATA|moc_[A-Za-z0-9_]+\\.cpp|\\.moc\"")

function(tavi_file_needs_moc file out)
  set(${out} OFF PARENT_SCOPE)
  if(NOT EXISTS "${file}")
    return()
  endif()
  file(STRINGS "${file}" hits REGEX "${tavi_moc_pattern}" LIMIT_COUNT 1)
  if(hits)
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

function(tavi_target_needs_moc target out)
  set(${out} ON PARENT_SCOPE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  if(NOT sources)
    set(${out} OFF PARENT_SCOPE)
    return()
  endif()
  foreach(s IN LISTS sources)
    if(s MATCHES "\\$<")
      return()  # a generator expression: cannot be read here
    endif()
    if(NOT IS_ABSOLUTE "${s}")
      set(s "${srcdir}/${s}")
    endif()
    if(NOT EXISTS "${s}")
      return()  # generated during the build
    endif()
    get_filename_component(dir "${s}" DIRECTORY)
    get_filename_component(base "${s}" NAME_WLE)
    foreach(f IN ITEMS "${s}" "${dir}/${base}.h" "${dir}/${base}.hpp" "${dir}/${base}.hxx"
                       "${dir}/${base}_p.h")
      tavi_file_needs_moc("${f}" needs)
      if(needs)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(tavi_prune_automoc dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    get_target_property(autorcc ${t} AUTORCC)
    get_target_property(autouic ${t} AUTOUIC)
    if(NOT automoc OR autorcc OR autouic)
      continue()
    endif()
    tavi_target_needs_moc(${t} needs)
    if(NOT needs)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    tavi_prune_automoc(${d})
  endforeach()
endfunction()
tavi_prune_automoc(${CMAKE_SOURCE_DIR})
