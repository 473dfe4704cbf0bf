# `format` rewrites the C++ sources of src, tests, bench and fuzz in the
# style of .clang-format; `format-check` only says which of them differ, and
# fails when any does.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
    message(STATUS "clang-format not found: no format and format-check targets")
    return()
endif()
set(format_files)
foreach(folder src tests bench fuzz)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND format_files ${found})
endforeach()
add_custom_target(format
    COMMAND ${CLANG_FORMAT} -i --style=file ${format_files}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Formatting the sources with clang-format"
    VERBATIM)
add_custom_target(format-check
    COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${format_files}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking that the sources are formatted as .clang-format says"
    VERBATIM)
