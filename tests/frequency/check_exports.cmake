# Fails unless the dynamic symbols LIB defines are exactly the analysis
# library's six entry points.
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  list(APPEND found ${name})
endforeach()
list(SORT found)
set(want CalcFftResultFreq_Frana ExctFftOprt_Frana GenerateFftTable_Frana GetMsgErr_Frana GetVerDll_Frana
    NormalizeDatRsltFft_Frana)
if(NOT found STREQUAL want)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${want}")
endif()
message(STATUS "exports: ${found}")
