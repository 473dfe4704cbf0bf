# The report workbook against an openpyxl script writing the same workbook:
#   cmake --build <build> --target report_bench && <build>/bench/report_bench [faults] [folder]
add_executable(report_bench report_bench.cpp)
target_link_libraries(report_bench PRIVATE quendar_core)
target_compile_definitions(report_bench PRIVATE QUENDAR_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
