// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.

// Executes the editor's records in order on the audio thread; deletes none of them.
void COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch);
// Posts everything a new editor needs (paths, lists, zones, options, views, values).
void Create_And_Send_Message_To_Create_GUI(bool unused);
