// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Builds every table, the option definitions and the default sound.
void Init_All_Data();
// Frees what Init_All_Data allocated (heap tables, effect objects, frame buffers, resamplers).
void Free_All_Data();
