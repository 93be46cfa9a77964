# The web build with Emscripten: WebAssembly with WebGL (Emscripten's GLES2
# headers and library), no threads, nothing fetched. The engine is built on
# its portable backends; header-only Debian libraries fill in for the C
# libraries the native build links. platform/web builds the page.
if(NOT SALON_PORTABLE_BACKENDS)
  message(FATAL_ERROR "The web build needs SALON_PORTABLE_BACKENDS=ON: the machine's C libraries are not built for WebAssembly")
endif()
foreach(header ${SALON_STB_DIR}/stb_truetype.h ${SALON_STB_DIR}/stb_image_write.h ${SALON_RAPIDXML_DIR}/rapidxml.hpp)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "The web build needs ${header} (Debian's libstb-dev and librapidxml-dev)")
  endif()
endforeach()
# The engine's readers report broken files by exceptions inside themselves.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
