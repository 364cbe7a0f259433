// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.
// Options are read by slot: options[kOptMaximumPolyphony].int_value and the other ids of
// formats/options_table.h. Values read from files may lie outside an option's range; a reader that
// indexes a table with one uses Option_type::bounded_int_value().

// Writes the global option file to `path` (silently does nothing when it cannot be written).
// Waits for the process-wide lock that serialises the shared data files.
void RV_Save_Global_Options(const char* path);
// The same, to the engine's "option.sys" path; the destructor's save.
void RV_Save_Global_Options();
// Writes the preset options (scope 1) with their defaults; global options keep their values.
void Zendra_Init_Preset_Option(int first_position);
// Defines the global options (scope 0) with their defaults; called by Init_All_Data.
void Init_Global_Options();
// Reads the global options from `option_file_path`, creating the file with the current options
// when it is missing; the last step of Get_Folder_Path.
void Read_Global_Option_File();
// Applies records read from "option.sys" elsewhere (the file thread's rescan).
void Apply_Global_Option_Records(const Option_file_record* records);
// Tells the user that "option.sys" could not be read; safe from any thread.
void Show_Option_File_Failure() const;

// The last path text applied from an option record; shared with the preset reader.
char option_scratch_text[kPathSize] = {};
