# Unity builds (TAVI_UNITY=ON, what CI uses): each target's sources are
# compiled in batches, so that the Qt and test headers are parsed once per
# batch instead of once per file. A file whose file-local names (anonymous
# namespace, static) clash with another file of its target is compiled on
# its own; list it here as "folder/file.cpp", relative to the source tree
# (scripts/unity_check.py finds them). Each listed file costs a parse of
# those headers: docs/building.md says how a clash is mended instead.
set(tavi_unity_alone
  app/WindowOpeners.cpp
  link/AsciiFrame.cpp
  link/AsciiReply.cpp
  link/AsciiSeq.cpp
  link/AsciiTransaction.cpp
  sim/SimAxisPlant.cpp
  sim/SimAxisStatus.cpp
  sim/SimLoadCell.cpp
  sim/SimPressRun.cpp
  sim/SimStation.cpp
  tests/backup/form_ascii_test.cpp
  tests/tuning/ident_e2e_test.cpp
  tests/tuning/testrun_page_test.cpp
  tests/tuning/wizard_window_test.cpp
  tests/tuning/xfer_window_test.cpp
  tuning/window/ui/VozAzuSmall.cpp
  tuning/wizard/ui/TuneWizard.cpp
)
# A file may be named by a folder other than its own (target_sources), so
# the property is set in every folder of the build.
function(tavi_all_dirs dir out)
  set(all ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    tavi_all_dirs(${d} sub)
    list(APPEND all ${sub})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
tavi_all_dirs(${CMAKE_SOURCE_DIR} tavi_dirs)
list(TRANSFORM tavi_unity_alone PREPEND ${CMAKE_SOURCE_DIR}/)
set_source_files_properties(${tavi_unity_alone} DIRECTORY ${tavi_dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
