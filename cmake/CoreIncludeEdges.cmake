# Fails when a file of the core library, of src/print or of src/gui includes
# a header of a folder that its own folder may not use. The folders build on
# each other in layers, and each may include its own headers and those of the
# folders named for it below, which are the ones it uses:
#   common <- records <- stats, settings; stats <- browse, edit, report;
#   settings <- delivery; report <- document; work and centre stand on
#   browse, delivery and document (work on edit too); print on document,
#   report and stats; the windows (gui) on all of them.
# Nothing but the program (app) includes app, and nothing below the windows
# includes gui.
# Run by the build before the core library; writes STAMP when all is well.
#   cmake -DFILES=a;b -DCORE_DIR=src/core -DPRINT_DIR=src/print -DGUI_DIR=src/gui -DSTAMP=f
#         -P CoreIncludeEdges.cmake
cmake_minimum_required(VERSION 3.22)
set(below_common)
set(below_records common)
set(below_stats common records)
set(below_settings common records)
set(below_browse common records stats)
set(below_edit common records stats)
set(below_report common records stats)
set(below_delivery common records settings)
set(below_document common records stats report)
set(below_work common records browse stats edit settings delivery document)
set(below_centre common records browse stats settings delivery document)
set(below_print stats report document)
set(below_gui common records browse stats edit settings delivery report document work centre print)
set(folders common records browse stats edit report settings delivery document work centre print gui)
set(known ${folders} app)

set(found)
foreach(file ${FILES})
    file(RELATIVE_PATH relative ${CORE_DIR} ${file})
    string(REGEX MATCH "^[^/]+" folder "${relative}")
    if(PRINT_DIR AND file MATCHES "^${PRINT_DIR}/")
        set(folder print)
    elseif(GUI_DIR AND file MATCHES "^${GUI_DIR}/")
        set(folder gui)
    endif()
    if(NOT folder IN_LIST folders)
        list(APPEND found "${file}: the folder ${folder} has no place in the core's layers")
        continue()
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
        string(REGEX MATCH "\"([^/\"]+)/[^\"]+\"" matched "${line}")
        set(used ${CMAKE_MATCH_1})
        if(NOT used OR NOT used IN_LIST known OR used STREQUAL folder)
            continue()
        endif()
        if(NOT used IN_LIST below_${folder})
            list(APPEND found "${file}: ${folder} may not include ${used}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " lines)
    message(FATAL_ERROR "An include crosses the layers the wrong way:\n  ${lines}")
endif()
file(WRITE ${STAMP} "")
