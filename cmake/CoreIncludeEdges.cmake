# Fails when a file of the core library includes a header of a core folder
# that its own folder may not use. The folders build on each other in layers:
#   common <- records <- browse, stats, edit, report, settings <- delivery <- work <- centre
# with three edges inside the middle layer: report may include stats (the
# statistics workbook writes the figures that stats draws), edit may too
# (an entry's dates are checked against the calendar the figures count by),
# and so may browse (the lists mark and count the open faults past the
# repair term).
# a folder may include its own headers and those of the layers below it.
# Run by the build before the core library; writes STAMP when all is well.
#   cmake -DFILES=a;b -DCORE_DIR=src/core -DSTAMP=f -P CoreIncludeEdges.cmake
cmake_minimum_required(VERSION 3.22)
set(below_common)
set(below_records common)
set(below_browse common records stats)
set(below_stats common records)
set(below_edit common records stats)
set(below_report common records stats)
set(below_settings common records)
set(below_delivery common records browse stats edit report settings)
set(below_work common records browse stats edit report settings delivery)
set(below_centre common records browse stats edit report settings delivery work)
set(folders common records browse stats edit report settings delivery work centre)

set(found)
foreach(file ${FILES})
    file(RELATIVE_PATH relative ${CORE_DIR} ${file})
    string(REGEX MATCH "^[^/]+" folder "${relative}")
    if(NOT folder IN_LIST folders)
        list(APPEND found "${file}: the folder ${folder} has no place in the core's layers")
        continue()
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
        string(REGEX MATCH "\"([^/\"]+)/[^\"]+\"" matched "${line}")
        set(used ${CMAKE_MATCH_1})
        if(NOT used OR NOT used IN_LIST folders OR used STREQUAL folder)
            continue()
        endif()
        if(NOT used IN_LIST below_${folder})
            list(APPEND found "${file}: ${folder} may not include ${used}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " lines)
    message(FATAL_ERROR "An include crosses the core's layers the wrong way:\n  ${lines}")
endif()
file(WRITE ${STAMP} "")
