# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DHARNESS=... -DMAKE_SAMPLE=... -DSAMPLE=... -DWORK=... -P CheckSample.cmake
#
# The bundled sample works: velquin-harness finds in it an IBAN, a tax code, a
# VAT number, an e-mail, a phone number and a payment card, each with a box; a
# picture drawn again by make-sample gives the same findings (not the same bytes).

# The findings of `file` as a sorted list of "category=value"; each must have a box.
function(findings_of file out)
  execute_process(COMMAND ${HARNESS} analyze ${file} OUTPUT_VARIABLE json RESULT_VARIABLE status
                  ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velquin-harness analyze ${file} failed: ${status}")
  endif()
  string(JSON count LENGTH "${json}" findings)
  set(list "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON category GET "${json}" findings ${index} category)
      string(JSON value GET "${json}" findings ${index} value)
      string(JSON boxes LENGTH "${json}" findings ${index} boxes)
      if(boxes EQUAL 0)
        message(FATAL_ERROR "${category} ${value} has no box in ${file}")
      endif()
      list(APPEND list "${category}=${value}")
    endforeach()
  endif()
  list(SORT list)
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

findings_of("${SAMPLE}" bundled)
foreach(category iban taxCode vatNumber email phone paymentCard)
  set(matching "${bundled}")
  list(FILTER matching INCLUDE REGEX "^${category}=")
  if(NOT matching)
    message(FATAL_ERROR "the bundled sample has no ${category}: ${bundled}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${MAKE_SAMPLE} "${WORK}/again.png" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make-sample failed: ${status}")
endif()
findings_of("${WORK}/again.png" again)
if(NOT bundled STREQUAL again)
  message(FATAL_ERROR "findings differ:\n bundled: ${bundled}\n again:   ${again}")
endif()
message(STATUS "sample findings: ${bundled}")
