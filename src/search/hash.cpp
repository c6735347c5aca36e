#include "search/hash.h"
#include "records/enforce.h"

u32 hash_table_size;
u32 HASH_TABLE_MASK;
HashEntry* hash_table_1;
HashEntry* hash_table_2;
HashEntry* hash_table_q;
void InitializeHashTable(i32 megabytes) { NotBuilt(__func__); }
void FinalizeHashTable() { NotBuilt(__func__); }
void NewHashTable() { NotBuilt(__func__); }
i32 ProbeHashTable(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32 depth, i32* move) { NotBuilt(__func__); }
void StoreHashTable(u32 key_low, u32 key_high, i32 eval, i32 depth, i32 type, i32 move) { NotBuilt(__func__); }
i32 ProbeQuiescenceHashTable(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32* move) { NotBuilt(__func__); }
void StoreQuiescenceHashTable(u32 key_low, u32 key_high, i32 eval, i32 type, i32 move) { NotBuilt(__func__); }
void ForceHashTable(u32 key_low, u32 key_high, i32 eval) { NotBuilt(__func__); }
bool ConvertMateEvalToHashBound(i32* eval, i32* depth, i32* type) { NotBuilt(__func__); }
