#pragma once
// Every interface of the local service, for code that meets several of them.

#include "Server/IAndroidNetwork.h"
#include "Server/IAndroidUserItem.h"
#include "Server/IAndroidUserItemSink.h"
#include "Server/IGameServiceFrame.h"
#include "Server/IGameServiceManager.h"
#include "Server/IServerUserItem.h"
#include "Server/IServerUserManager.h"
#include "Server/ISingleManager.h"
#include "Server/ITableFrame.h"
#include "Server/ITableFrameSink.h"
#include "Server/ITableUserAction.h"
#include "Server/IUnknownEx.h"
