package android.app;
public class Activity extends android.content.Context {
    protected void onCreate(android.os.Bundle savedInstanceState) {}
    protected void onDestroy() {}
    public final void runOnUiThread(Runnable action) {}
    public android.content.Intent getIntent() { return null; }
    public void addContentView(android.view.View view, android.view.ViewGroup.LayoutParams params) {}
}
