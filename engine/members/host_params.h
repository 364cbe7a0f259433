// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Creates the record of host index 0..109 (null outside that range).
VARN_HOST_PARAM* get_host_Parameter(int index);
// Pushes all 110 engine values to the host parameters (after a load).
void HOST_PARAM_update_value_after_preset_load();
// Fills the host-index maps (kind, class, knob and control of each host index); called by
// Init_All_Data.
void Init_Host_Param_Maps();
