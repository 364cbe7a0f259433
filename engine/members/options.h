// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Writes the global option file to `option_file_path`.
void ____RV_Save_Global_Options();
