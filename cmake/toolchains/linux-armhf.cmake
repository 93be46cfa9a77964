# Cross build for Debian's armhf architecture: `./salon.sh cross armhf`.
set(SALON_CROSS_TRIPLE arm-linux-gnueabihf)
set(SALON_CROSS_CPU arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
