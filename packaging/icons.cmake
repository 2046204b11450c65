# The programs' icons, drawn once as SVG in resources/icons and rendered at build time:
# qz_render_icon_png(svg size png) adds the command that makes one PNG of that size;
# qz_program_icon(target name) gives a Windows program its icon resource 128 (the icon the
# shell shows for the program and for the files registered to it), an .ico of four sizes.
find_program(QZ_RSVG_CONVERT rsvg-convert REQUIRED)

function(qz_render_icon_png svg size png)
  get_filename_component(folder ${png} DIRECTORY)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${QZ_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
    DEPENDS ${svg}
    VERBATIM)
endfunction()

function(qz_program_icon target name)
  find_program(QZ_ICOTOOL icotool REQUIRED)
  set(svg ${CMAKE_SOURCE_DIR}/resources/icons/${name}.svg)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/icon_${name})
  set(pngs)
  foreach(size 16 32 48 256)
    qz_render_icon_png(${svg} ${size} ${work}/${name}_${size}.png)
    list(APPEND pngs ${work}/${name}_${size}.png)
  endforeach()
  set(ico ${work}/${name}.ico)
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${QZ_ICOTOOL} --create --raw=${work}/${name}_256.png --output=${ico}
            ${work}/${name}_16.png ${work}/${name}_32.png ${work}/${name}_48.png
    DEPENDS ${pngs}
    VERBATIM)
  set(rc ${work}/${name}_icon.rc)
  file(WRITE ${rc}.in "128 ICON \"${ico}\"\n")
  configure_file(${rc}.in ${rc} COPYONLY)
  add_custom_target(${target}_icon DEPENDS ${ico})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} ${target}_icon)
endfunction()
