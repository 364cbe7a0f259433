// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Lists the preset categories of the "Presets" folder.
void Get_Preset_Sub_Folders();
// Loads a preset file at once; returns false when the file could not be read.
bool ____RV_Load_Preset_EXEC(const char* path, bool withBrowserIndices);
