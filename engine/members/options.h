// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Writes the global option file to `option_file_path`.
void ____RV_Save_Global_Options();
// Writes the preset options (scope 1) with their defaults; global options keep their values.
void Zendra_Init_Preset_Option(int first_position);
// Defines the global options (scope 0) with their defaults; called by Init_All_Data.
void Init_Global_Options();
