package org.nightcheckpoint.test;

import android.app.Activity;
import android.content.Intent;
import java.util.ArrayList;
import java.util.List;

/** A host activity that writes down every call the game makes, in order, and can refuse one. */
public final class RecordingActivity extends Activity {
    private final List<String> calls = new ArrayList<>();
    /** When set, the item-info entry throws instead of recording. */
    public boolean refuseItems;
    public String packageName = "org.nightcheckpoint.test";

    public synchronized void onItemInfo(int item) {
        if (refuseItems) throw new IllegalStateException("host refused item " + item);
        calls.add("item " + item);
    }

    public synchronized void onStatisticInfo(int kill, int headshoots) {
        calls.add("statistic " + kill + " " + headshoots);
    }

    @Override
    public synchronized void startActivity(Intent intent) {
        calls.add("start " + intent.getAction() + " " + intent.getData());
    }

    @Override
    public String getPackageName() {
        return packageName;
    }

    /** The calls so far, one a line, in UTF-8 (not JNI's modified UTF-8), and forgets them. */
    public synchronized byte[] takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all.getBytes(java.nio.charset.StandardCharsets.UTF_8);
    }

    /** Calls the game's inbound entry from a thread of its own, as a host's callback thread would. */
    public static void sendFromOtherThread(String objectName, String methodName, String message) throws InterruptedException {
        Thread sender = new Thread(() -> org.nightcheckpoint.GameActivityHolder.nativeSendMessage(objectName, methodName, message));
        sender.start();
        sender.join();
    }
}
