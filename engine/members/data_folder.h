// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Finds or installs the data folder, sets the engine's paths and reads the option file.
void Get_Folder_Path();
// Takes paths resolved elsewhere (the file thread's rescan) as the engine's own.
void Apply_Data_Folder_Paths(const Data_Folder_Paths& paths);
