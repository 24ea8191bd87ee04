# Copies each tool's picture of zib's structure into docs/ as callgraph-tool-<tool>.svg.
file(GLOB pictures ${FROM}/*/structure.svg)
foreach(picture IN LISTS pictures)
  get_filename_component(folder ${picture} DIRECTORY)
  get_filename_component(tool ${folder} NAME)
  configure_file(${picture} ${TO}/callgraph-tool-${tool}.svg COPYONLY)
endforeach()
