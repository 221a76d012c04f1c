# Generates the dictionary database DICT/系统词典.db of the program folder from the CSV files of this
# folder. Included by data/CMakeLists.txt, which collects `program_files`.
set(_dict_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_dict_db "${VELMORA_PROGRAM_FOLDER}/DICT/系统词典.db")
set(_dict_sources
  "${_dict_dir}/build_dictionary.py"
  "${_dict_dir}/minerals.csv"
  "${_dict_dir}/mineral_classes.csv"
  "${_dict_dir}/general_codes.csv"
  "${_dict_dir}/regions.csv")
add_custom_command(OUTPUT "${_dict_db}"
  COMMAND ${Python3_EXECUTABLE} "${_dict_dir}/build_dictionary.py" "${_dict_dir}" "${_dict_db}"
  DEPENDS ${_dict_sources}
  COMMENT "Generating the dictionary database"
  VERBATIM)
list(APPEND program_files "${_dict_db}")
