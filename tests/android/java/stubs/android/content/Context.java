package android.content;
public abstract class Context {
    public java.io.File getFilesDir() { return null; }
    public String getPackageName() { return null; }
    public android.content.res.Resources getResources() { return null; }
    public android.content.res.AssetManager getAssets() { return null; }
    public android.content.pm.ApplicationInfo getApplicationInfo() { return null; }
    public void startActivity(Intent intent) {}
}
