add_bench(table_bench
  SRCS ${CMAKE_CURRENT_SOURCE_DIR}/table_bench.cpp
  DEPS zavin_table
)
