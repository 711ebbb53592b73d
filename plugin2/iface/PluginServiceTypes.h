#pragma once

// The service types, one row each: enumerator, value, the service interface
// that createService<T> creates for it, and the short name the command-line
// tool accepts. The enumerator's name is the printed name. Adding a type is
// one row here and its interface header included below; every list of types
// (the enumeration, the printed names, the factory's search prefixes and
// exported createService instances, the tool's type choice) is made from
// this table.
//
//   NAVU_PLUGIN_SERVICE_TYPES(X) calls X(ENUMERATOR, VALUE, INTERFACE, SHORT_NAME)

#include "plugin2/iface/IDosnarDataProcessingService.h"
#include "plugin2/iface/IFehlertextService.h"
#include "plugin2/iface/IFinanzamtsdatenService.h"
#include "plugin2/iface/IProcessingInfoService.h"
#include "plugin2/iface/ISchemaResolverService.h"
#include "plugin2/iface/ISelectListService.h"

#define NAVU_PLUGIN_SERVICE_TYPES(X)                                                \
    X(NAVU_SELECTLIST_SERVICE, 1, ISelectListService, "selectlist")                 \
    X(NAVU_DOSNARDATAPROCESSING_SERVICE, 2, IDosnarDataProcessingService, "dosnar") \
    X(NAVU_FINANZAMTSDATEN_SERVICE, 3, IFinanzamtsdatenService, "finanzamt")        \
    X(PROCESSINGINFO_SERVICE, 4, IProcessingInfoService, "processinginfo")          \
    X(FEHLERTEXT_SERVICE, 5, IFehlertextService, "fehlertext")                      \
    X(SCHEMA_RESOLVER_SERVICE, 7, ISchemaResolverService, "schemaresolver")
