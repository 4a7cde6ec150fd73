# Embeds data files into a target as an index namespace (<Namespace>.h), listed explicitly and in
# order. The index is regenerated whenever a listed file or the generator changes, with no re-configure.

add_executable(brimvale_resource_index ${CMAKE_CURRENT_LIST_DIR}/../tools/ResourceIndex.cpp)
set_target_properties(brimvale_resource_index PROPERTIES CXX_STANDARD 17)

function(brimvale_add_resource_index target namespace)
    set(files ${ARGN})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/resource_index)
    add_custom_command(
        OUTPUT ${out_dir}/${namespace}.h ${out_dir}/${namespace}.cpp
        COMMAND brimvale_resource_index ${namespace} ${out_dir} ${files}
        DEPENDS brimvale_resource_index ${files}
        COMMENT "Indexing ${namespace} resources"
        VERBATIM)
    target_sources(${target} PRIVATE ${out_dir}/${namespace}.cpp)
    target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
