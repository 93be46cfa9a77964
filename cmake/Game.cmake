# The game library: everything above the engine and below the platform runners.
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/salon/BuildSettings.h @ONLY)

salon_sources(SALON_GAME_SOURCES app bridge frame screens hair makeover)
if(SALON_GAME_SOURCES)
  add_library(salon_game STATIC ${SALON_GAME_SOURCES})
  target_link_libraries(salon_game PUBLIC salon_engine)
else()
  add_library(salon_game INTERFACE)
  target_link_libraries(salon_game INTERFACE salon_engine)
endif()
# The game loads the generated placeholder set; runners and tests find it
# through SALON_ASSET_DIR.
if(TARGET salon_assets)
  add_dependencies(salon_game salon_assets)
  target_link_libraries(salon_game INTERFACE salon_asset_dir)
endif()
