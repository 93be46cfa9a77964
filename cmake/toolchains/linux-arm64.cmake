# Cross build for Debian's arm64 architecture: `./salon.sh cross arm64`.
set(SALON_CROSS_TRIPLE aarch64-linux-gnu)
set(SALON_CROSS_CPU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
